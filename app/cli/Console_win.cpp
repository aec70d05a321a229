#include "Console.h"

#include <windows.h>

#ifndef ENABLE_VIRTUAL_TERMINAL_PROCESSING
#define ENABLE_VIRTUAL_TERMINAL_PROCESSING 0x0004
#endif

struct HiddenInput::Saved {
  DWORD mode = 0;
};

bool StdoutRedrawsLines() {
  const HANDLE out = ::GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD mode = 0;
  if (out == INVALID_HANDLE_VALUE || out == nullptr || !::GetConsoleMode(out, &mode)) return false;
  if ((mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0) return true;
  // Consoles before Windows 10 refuse the mode: the progress then comes as whole lines.
  return ::SetConsoleMode(out, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
}

HiddenInput::HiddenInput() {
  const HANDLE in = ::GetStdHandle(STD_INPUT_HANDLE);
  DWORD mode = 0;
  terminal_ = in != INVALID_HANDLE_VALUE && in != nullptr && ::GetConsoleMode(in, &mode);
  if (!terminal_) return;
  if (::SetConsoleMode(in, mode & ~static_cast<DWORD>(ENABLE_ECHO_INPUT))) saved_ = new Saved{mode};
}

HiddenInput::~HiddenInput() {
  if (saved_ == nullptr) return;
  ::SetConsoleMode(::GetStdHandle(STD_INPUT_HANDLE), saved_->mode);
  delete saved_;
}
