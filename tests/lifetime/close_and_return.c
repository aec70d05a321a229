/* The shortest real program: a receipt into the file named by its argument, the handle closed
 * just before main returns. Whatever the library still has in flight then (the close's
 * announcement, say) must not keep the process from ending. Exit 0, or 2 when the open failed.
 */
#include <stdio.h>

#include <zorvane/zorvane.h>

int main(int argc, char** argv) {
  RB_HANDLE handle;
  if (argc != 2) {
    fprintf(stderr, "usage: close_and_return FILE\n");
    return 2;
  }
  handle = RB_Port_OpenFile(argv[1]);
  if (handle == NULL) {
    fprintf(stderr, "open %s: %s\n", argv[1], RB_Library_GetLastErrorText());
    return 2;
  }
  RB_Pos_ResetPrinter(handle);
  RB_Pos_PrintText(handle, "closed just before main returns\n");
  RB_Pos_FullCutPaper(handle);
  RB_Port_Close(handle);
  return 0;
}
