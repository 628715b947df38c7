// The throws that libstdc++'s headers call out to (a vector grown past its maximum, a
// failed allocation, an empty std::function called...), defined here so that the
// library's own never link: those build std::logic_error and its kin, whose messages are
// copy-on-write std::strings, and bring the whole of libstdc++'s string code along, about
// 85 KiB in each module. The same failures still throw: the allocation and cast failures
// their own standard types, those with a message a PlainFailure with it. Nothing of ours
// catches them by type (every catch here is catch (...)).
//
// All of libstdc++'s __throw_ functions are here: the library's object holding them is
// then never needed, and none of them is defined twice.
#include <bits/functexcept.h>

#include <new>
#include <typeinfo>

#include "plain_failure.h"

namespace std {

void __throw_bad_alloc() { throw bad_alloc(); }
void __throw_bad_array_new_length() { throw bad_array_new_length(); }
void __throw_bad_cast() { throw bad_cast(); }
void __throw_bad_typeid() { throw bad_typeid(); }
void __throw_bad_exception() { throw bad_exception(); }
void __throw_logic_error(const char* what) { throw winapi::PlainFailure(what); }
void __throw_domain_error(const char* what) { throw winapi::PlainFailure(what); }
void __throw_invalid_argument(const char* what) { throw winapi::PlainFailure(what); }
void __throw_length_error(const char* what) { throw winapi::PlainFailure(what); }
void __throw_out_of_range(const char* what) { throw winapi::PlainFailure(what); }
// The format's arguments (an index, a size) are left out: the message is its format.
void __throw_out_of_range_fmt(const char* format, ...) { throw winapi::PlainFailure(format); }
void __throw_runtime_error(const char* what) { throw winapi::PlainFailure(what); }
void __throw_range_error(const char* what) { throw winapi::PlainFailure(what); }
void __throw_overflow_error(const char* what) { throw winapi::PlainFailure(what); }
void __throw_underflow_error(const char* what) { throw winapi::PlainFailure(what); }

}  // namespace std
