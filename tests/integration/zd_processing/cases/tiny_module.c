/* Gives the small library one routine, which always returns a fixed number. */
int tiny_module_value(void) {
    return 3072;
}
