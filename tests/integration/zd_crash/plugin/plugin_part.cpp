// Returns the fixed name "found", which zd_test_load_part fetches through dlsym and passes back to
// its caller.
extern "C" const char* zd_test_part_name() {
    return "found";
}
