/*
 * Runs the SDL application; its result becomes the process exit status.
 */
#include "shell/SDLApp.h"

int main() { return quarvane::SDLApp::run(); }
