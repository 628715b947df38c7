/* Stands in for a shared libgcc that some other code has loaded into the process: the
   registration of unwind tables that libgcc's start-up looks for, doing nothing. */
struct object;

__declspec(dllexport) void __register_frame_info(const void* begin, struct object* object) {
  (void)begin;
  (void)object;
}

__declspec(dllexport) void* __deregister_frame_info(const void* begin) {
  (void)begin;
  return 0;
}
