// In the AddressSanitizer build the test program keeps every library it loads until it exits.
// The GL drivers that SDL loads for the offscreen video driver keep some memory for their whole
// lifetime and are unloaded at SDL_Quit; once unloaded, the leak checker can no longer name them
// and so cannot match them against scripts/lsan.supp. The dummy driver runs the same loop with
// the leak checker fully on, so nothing of the game's own is hidden by this.
#if defined(__SANITIZE_ADDRESS__)
extern "C" int dlclose(void* /*handle*/) { return 0; }
#endif
