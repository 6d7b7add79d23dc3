// The system OpenGL library, opened so that GL functions can be found by
// name. Nothing here shows a platform type.
#pragma once

// Opens the GL library (or takes another reference to the one the window
// layer opened). Returns 0, or non-zero when it cannot be opened.
int GLLIB_open();

// The address of the GL function of that name, or null. Call only while a
// GL context is current. The system's look-up hands back an address even for
// many names the driver lacks, so the caller trusts an address only for
// functions whose version or extension the driver reports.
void* GLLIB_proc_address(const char* name);
