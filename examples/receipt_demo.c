/* Renders receipt bytes into a memory buffer and a file through the public interface and shows
 * them as hex. */
#include <stdio.h>
#include <string.h>
#include <zorvane/zorvane.h>

static void print_hex(const char* title, const uint8_t* data, long length) {
  printf("%s (%ld bytes):\n", title, length);
  for (long i = 0; i < length; i++)
    printf("%02X%s", data[i], (i % 16 == 15) ? "\n" : " ");
  if (length % 16 != 0) printf("\n");
}

int main(int argc, char** argv) {
  const char* path = argc > 1 ? argv[1] : "receipt.bin";
  static const uint8_t receipt[] = {0x1B, 0x40, /* reset */
                                    'T',  'h',  'a',  'n',  'k',  ' ',  'y',
                                    'o',  'u',  '\n', 0x1B, 0x64, 0x03, /* feed 3 lines */
                                    0x1B, 0x69};                        /* cut */
  printf("zorvane %s\n", RB_Library_Version());

  RB_HANDLE memory = RB_Port_OpenMemoryBuffer(4096);
  if (memory == NULL || RB_Port_Write(memory, receipt, sizeof receipt, 1000) != sizeof receipt) {
    fprintf(stderr, "writing to the memory buffer failed\n");
    return 1;
  }
  print_hex("memory buffer", RB_Port_GetMemoryBufferDataPointer(memory),
            RB_Port_GetMemoryBufferDataLength(memory));
  RB_Port_Close(memory);

  remove(path);
  RB_HANDLE file = RB_Port_OpenFile(path);
  if (file == NULL || RB_Port_Write(file, receipt, sizeof receipt, 1000) != sizeof receipt) {
    fprintf(stderr, "writing to %s failed\n", path);
    return 1;
  }
  RB_Port_Close(file);

  uint8_t back[4096];
  FILE* in = fopen(path, "rb");
  long n = in != NULL ? (long)fread(back, 1, sizeof back, in) : -1;
  if (in != NULL) fclose(in);
  if (n < 0) {
    fprintf(stderr, "reading %s back failed\n", path);
    return 1;
  }
  print_hex(path, back, n);
  return 0;
}
