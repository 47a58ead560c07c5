/* stb_image's header reader for the browser build: Debian's libstb is a host library, so the
   functions the image decoder asks of it are compiled here from Debian's header. */
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_NO_STDIO
#include <stb_image.h>
