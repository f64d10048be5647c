// A shared library that stands in for one of FFmpeg's or libnotify and defines none of their
// functions.
int slowfire_decoy_library = 0;
