// Keeps the program library non-empty while a folder has no sources.
