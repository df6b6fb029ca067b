// Compiled as part of kermit/, it finds its own folder and the platform.
#include "kermit/engine.h"
#include "platform/file_system.h"
