// Text entry: a short line of text typed into a string of the application.
//
// Typed characters do not go to a field: the keyboard collects them in the
// typing buffer `stl_input` while a text field has the keyboard, and the
// active field copies the buffer into its string every frame it is drawn,
// cut to its maximum length. Which field is active is the number in
// `field_active` of `mnw` (-1 none; the lists' search boxes use 0 and 1, so
// text fields take other numbers). A click on an inactive field makes it the
// active one and empties its string and the buffer; a click on the active
// field keeps its text. Opening any screen ends the entry.
#pragma once

#include <string>

// A field of at most max_chars characters (6 units each) whose text starts
// at x on the baseline y; the click and help zone spans x .. x + 6 max_chars
// across and the baseline to 8 units above it. The label part ends at
// x - 12, the unit starts at x + 6 max_chars + 6. Returns 1 in the frame a
// click made the field active (its text has just been emptied), else 0. The
// string shown is the one the previous frame left: what the keyboard adds
// in a frame shows in the next.
//
// With keep_text, a click takes the keyboard with the text as it stands,
// the caret at its end, and the result is 1 in a frame in which the typing
// changed the text, else 0; a text longer than max_chars is kept whole, and
// typing can't lengthen it.
//
// With no_leading_blank, a blank (space or tab) is never the text's first
// character: typed into an empty text it is not taken, for a text that a
// reader takes after the blanks that end the word before it.
int BTN_enterstring(float x, float y, std::string* text, int max_chars, int field,
                    std::string label, int keep_text = 0, int no_leading_blank = 0);

// The same for a character array of at least max_chars + 1 bytes; a text of
// more than 499 characters is a fatal alert "String too long!".
int BTN_enterstring(float x, float y, char* text, int max_chars, int field, std::string label);

// Copies a string into a character array, with the fatal alert "String too
// long!" (the text as its second line) for more than 499 characters.
void BTN_copy_to_chars(const std::string& s, char* out);
