// The marker symbol that code of this ABI which uses floating point asks for: a Microsoft C
// runtime defines it to pull its floating-point support into the image. msvcrt.dll has that
// support built in, so only the symbol is needed.
extern "C" {
extern const int _fltused;
const int _fltused = 0x9875;
}
