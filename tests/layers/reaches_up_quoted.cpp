// Compiled as part of kermit/, it must not find the order core above it.
#include "dispatch/pipeline.h"
