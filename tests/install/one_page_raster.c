/* Writes one 8-bit grey CUPS raster page (384 x 24 dots, a black bar in the middle rows) on
 * standard output, for running the packaged filter. */
#include <cups/raster.h>
#include <string.h>
#include <unistd.h>

int main(void) {
  cups_raster_t* raster = cupsRasterOpen(STDOUT_FILENO, CUPS_RASTER_WRITE);
  if (raster == NULL) return 1;
  cups_page_header2_t header;
  memset(&header, 0, sizeof header);
  header.HWResolution[0] = header.HWResolution[1] = 203;
  header.cupsWidth = 384;
  header.cupsHeight = 24;
  header.cupsBitsPerColor = header.cupsBitsPerPixel = 8;
  header.cupsBytesPerLine = 384;
  header.cupsColorOrder = CUPS_ORDER_CHUNKED;
  header.cupsColorSpace = CUPS_CSPACE_W;
  header.cupsNumColors = 1;
  if (!cupsRasterWriteHeader2(raster, &header)) return 1;
  unsigned char row[384];
  for (unsigned y = 0; y < header.cupsHeight; ++y) {
    memset(row, y >= 8 && y < 16 ? 0 : 255, sizeof row);
    if (cupsRasterWritePixels(raster, row, sizeof row) != sizeof row) return 1;
  }
  cupsRasterClose(raster);
  return 0;
}
