// A shared library that stands in for one of FFmpeg's and defines none of its functions.
int slowfire_decoy_library = 0;
