#include "Console.h"

#include <termios.h>
#include <unistd.h>

struct HiddenInput::Saved {
  termios settings{};
};

bool StdoutRedrawsLines() {
  return isatty(STDOUT_FILENO) == 1;
}

HiddenInput::HiddenInput() {
  terminal_ = isatty(STDIN_FILENO) == 1;
  termios settings{};
  if (!terminal_ || tcgetattr(STDIN_FILENO, &settings) != 0) return;
  termios quiet = settings;
  quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
  if (tcsetattr(STDIN_FILENO, TCSANOW, &quiet) == 0) saved_ = new Saved{settings};
}

HiddenInput::~HiddenInput() {
  if (saved_ == nullptr) return;
  tcsetattr(STDIN_FILENO, TCSANOW, &saved_->settings);
  delete saved_;
}
