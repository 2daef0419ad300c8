// On the desktop Debian's libstb holds these; the browser build has no such library, so the
// page compiles the two the game uses here, once.
#define STB_IMAGE_IMPLEMENTATION
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_image.h>
#include <stb_truetype.h>
