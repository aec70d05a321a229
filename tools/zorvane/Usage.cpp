/*
 * Holds the help texts as constants; nothing here runs. The headers are needed although no
 * function is called: a const array is local to its file unless an extern declaration comes first,
 * and the print and status headers declare kPrintHelp and kStatusHelp that way. The texts repeat
 * option names, defaults and limits that the commands define elsewhere, and the compiler cannot
 * compare the two, so a change to a command has to be carried over by hand.
 */
#include "Usage.h"

#include "PreviewCommand.h"
#include "PrintCommand.h"
#include "StatusCommand.h"

namespace zvtool {

// Adjacent literals join into one string, so each line needs its own \n; without it two lines of
// help run together. The columns are aligned with spaces, and an escaped quote takes one column
// less on screen than in the source.
const char kToolHelp[] =
    "usage: zorvane print --port PORT [options]\n"
    "       zorvane status --port PORT [--baud N] [--watch]\n"
    "       zorvane preview INPUT -o OUT.png [--width DOTS] [--font FILE]\n"
    "       zorvane --version\n"
    "       zorvane COMMAND --help\n"
    "\n"
    "Prints receipts on thermal receipt printers from scripts and shells, shows a printer's\n"
    "status, and draws captured printer output as PNG images.\n"
    "\n"
    "Commands:\n"
    "  print    print text, a file, an image, a barcode or a QR code, and cut\n"
    "  status   show the printer's status, resolution and firmware; --watch follows changes\n"
    "  preview  draw a captured command stream (file:PATH output) as PNG files\n"
    "\n"
    "Options of every command:\n"
    "  --verbose        the library's diagnostic lines on stderr (as ZORVANE_DEBUG=1)\n"
    "  --version        show the tool's and the library's versions\n"
    "  -h, --help       show this text, or the command's\n";

// The signal values follow from 128 plus the signal number: 2 for SIGINT, 15 for SIGTERM. Closing
// the port first works because Watch returns to RunStatus on the first signal, while a second one
// ends the process inside the handler.
const char kExitStatusHelp[] =
    "Exit status:\n"
    "  0  done\n"
    "  1  failed: the printer did not take the data or closed the connection, a file could\n"
    "     not be read or written, nothing in the input prints\n"
    "  2  usage error\n"
    "  3  the port could not be opened (or the printer did not answer in status-report mode)\n"
    "  130  ended by SIGINT (Ctrl-C), 143  ended by SIGTERM (status --watch closes the port\n"
    "     first; a second signal ends it at once)\n";

// Ends with the heading PORT:, so whatever prints this text has to follow it with the port forms.
// The two widths match 48 mm and 72 mm of printable paper at 8 dots/mm (384 / 8 and 576 / 8). The
// ean13 example has twelve digits because the thirteenth of an EAN-13 is a check digit.
const char kPrintHelp[] =
    "usage: zorvane print --port PORT [--text TEXT | --file FILE] [--image FILE\n"
    "                     [--method threshold|matrix|diffusion] [--width DOTS]]\n"
    "                     [--barcode TYPE:DATA] [--qr DATA]\n"
    "                     [--encoding gbk|big5|euc-kr|shift-jis|utf-8 [--keep-printer-encoding]]\n"
    "                     [--cut] [--baud N]\n"
    "\n"
    "Prints on the printer at PORT, in the order the options are given. Every part is\n"
    "checked before the port is opened: a bad image, text or barcode sends nothing.\n"
    "\n"
    "  --text TEXT      a line of text; a line end is added when TEXT has none\n"
    "  --file FILE      the bytes of FILE as they are (- reads standard input), at most 16 MiB\n"
    "  --encoding ENC   convert --text or --file from UTF-8 to gbk, big5, euc-kr, shift-jis or\n"
    "                   utf-8 first (a character ENC lacks stops the job) and select ENC on\n"
    "                   the printer before the text: multi-byte mode (1C 26) and 1B 39 n with\n"
    "                   n = 0 gbk, 1 utf-8, 2 big5, 3 shift-jis, 4 euc-kr\n"
    "  --keep-printer-encoding  with --encoding: send no selection, the printer is already\n"
    "                   set up for ENC (printers that number encodings otherwise)\n"
    "  --image FILE     a BMP, PNG, JPEG, GIF or TGA image, as a raster image\n"
    "  --method M       how grey becomes black and white: diffusion (default, for photos),\n"
    "                   threshold (at the mean grey; logos, text) or matrix (ordered dither)\n"
    "  --width DOTS     scale the image to DOTS dots wide (384 fill 58 mm paper, 576 80 mm);\n"
    "                   default: the image's own width\n"
    "  --barcode TYPE:DATA  a barcode the printer draws; TYPE is upca, upce, ean13, ean8,\n"
    "                   code39, itf, codabar, code93 or code128 (code sets chosen\n"
    "                   automatically), e.g. ean13:590123412345\n"
    "  --qr DATA        a QR code (error correction M, 6 dots a module)\n"
    "  --cut            feed 3 lines and cut the paper at the end\n"
    "  --baud N         the rate of a serial printer (default 9600)\n"
    "\n"
    "PORT:\n";

// The 'name: value' lines are the PrintLine calls in RunStatus, and scripts may read them, so
// names there and the description here belong together. The port forms listed are those
// ParseStatusJob lets through; it turns down file, stdout and UDP ports, which report nothing
// back.
const char kStatusHelp[] =
    "usage: zorvane status --port PORT [--baud N] [--watch]\n"
    "\n"
    "Opens the printer in status-report mode and prints, one 'name: value' line each, the\n"
    "port, the status (ok or error, with the printer's error and info bits), the\n"
    "resolution, the firmware identification and the four real-time status bytes. The bits'\n"
    "meaning is the printer's; see its manual.\n"
    "\n"
    "  --watch          then print a line for every change of the status, and when status\n"
    "                   reports stop or resume, until Ctrl-C or SIGTERM (exit status 130 or\n"
    "                   143) or until the printer closes the connection (exit status 1);\n"
    "                   each line starts with the local time (HH:MM:SS)\n"
    "  --baud N         the rate of a serial printer (default 9600)\n"
    "\n"
    "PORT is serial:DEVICE, /PATH, usb:NAME or tcp:HOST[:PORT] (see zorvane print --help).\n";

// The padding makes the names sort in receipt order: with twelve receipts OUT-02.png comes before
// OUT-10.png, whereas OUT-2.png would come after it. Since the names go to stdout and the
// complaints to stderr, a script can read the list directly.
const char kPreviewHelp[] =
    "usage: zorvane preview INPUT -o OUT.png [--width DOTS] [--font FILE]\n"
    "\n"
    "Draws what a printer would print from the command stream in INPUT (- reads standard\n"
    "input): a file that 'zorvane print --port file:PATH' or RB_Port_OpenFile wrote. Each\n"
    "cut or printed label ends a receipt. One receipt is written to OUT.png; several are\n"
    "numbered before the extension, zero-padded to the same width: OUT-1.png, OUT-2.png ...\n"
    "(OUT-01.png ... OUT-12.png for twelve). The name of every file written is printed on\n"
    "standard output, one a line, in order; parts of the stream that cannot be drawn are\n"
    "reported on stderr.\n"
    "\n"
    "  -o, --output OUT.png  where to write\n"
    "  --width DOTS     the paper's printable width (default 576 for 80 mm paper, 384 for\n"
    "                   58 mm)\n"
    "  --font FILE      a GNU Unifont .hex file for text (default: the system's unifont)\n";

}  // namespace zvtool
