// std::terminate's handler in every module of ours. libstdc++'s default one writes the
// uncaught exception's demangled type to stderr (which a GUI module has not got) before it
// aborts, and so brings the C++ demangler and printf's formatting along: 48 KiB in the
// engine, 75 KiB in the exe. This one aborts as that one does. Defined here, the
// library's is never linked; its handler variable starts out pointing at this function.
#include <cstdlib>

namespace __gnu_cxx {

[[noreturn]] void __verbose_terminate_handler() { std::abort(); }

}  // namespace __gnu_cxx
