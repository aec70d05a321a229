// Draws every receipt or label the simulated printer receives into DIR/receipt-0001.png,
// DIR/receipt-0002.png, ... Each source (the serial line, a TCP connection, a UDP sender) has
// its own renderer, fed as bytes arrive; firmware-protocol packets are taken out first. A
// sheet ends with a cut or a printed label, and also when its host goes away or sends nothing
// for a while, so that a receipt without a cut is drawn too.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "FirmwarePacketFilter.h"
#include "PreviewSettings.h"
#include "PrintSink.h"
#include "ReceiptRenderer.h"
#include "ServeLoop.h"

namespace zorvane::sim {

class PreviewWriter : public PrintSink, public Service {
 public:
  using Logger = std::function<void(const std::string&)>;

  // `announce` gets the path of every file written.
  PreviewWriter(PreviewSettings settings, Logger log, Logger announce);
  ~PreviewWriter() override;

  // Makes the folder (one level) and checks the font. Numbering continues after the highest
  // receipt-NNNN.png already there. False with `error` set.
  bool Start(std::string& error);
  // Ends every sheet in progress (the simulator stops).
  void FinishAll();

  void Received(uint64_t source, const uint8_t* data, size_t length, int64_t nowNs) override;
  void Ended(uint64_t source, int64_t nowNs) override;

  Verdict Advance(int64_t nowNs) override;
  void Watch(std::vector<pollfd>& fds, int64_t nowNs) override;
  Verdict Handle(const pollfd* fds, int64_t nowNs) override;
  int64_t NextEventNs() const override;

 private:
  struct Stream {
    FirmwarePacketFilter filter;
    std::unique_ptr<zvrender::ReceiptRenderer> renderer;  // set while a sheet may be open
    int64_t lastNs = 0;
    size_t problemsSeen = 0;  // of the renderer's problems, those already looked at
  };

  void Feed(Stream& stream, const std::vector<uint8_t>& bytes);
  // Ends the stream's sheet in progress (which writes it).
  void Finish(Stream& stream);
  void LogProblems(Stream& stream);
  // Writes one finished sheet as the next receipt-NNNN.png.
  void WriteSheet(const zvrender::Bitmap& sheet);
  // The renderer settings every source is drawn with; its sheets are written as they end.
  zvrender::RenderOptions Options();
  std::string NextFileName();

  PreviewSettings settings_;
  Logger log_;
  Logger announce_;
  std::map<uint64_t, Stream> streams_;
  unsigned next_ = 1;
  uint64_t problemsLogged_ = 0;
};

}  // namespace zorvane::sim
