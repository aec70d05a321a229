// The updater's background printer search: one run of the library's network discovery per
// start, every answer turned into a signal. The window connects to the signal (queued, so its
// slot runs on the window's thread with copies of the texts) and removes duplicates.
#pragma once

#include <QString>
#include <QThread>

#include <cstdint>

class NetPrinterDiscoverThread : public QThread {
  Q_OBJECT

 public:
  static constexpr uint32_t kSearchTimeoutMs = 3000;

  explicit NetPrinterDiscoverThread(QObject* parent = nullptr,
                                    uint32_t searchTimeoutMs = kSearchTimeoutMs);
  ~NetPrinterDiscoverThread() override;

  // The stop flag: 0 before each start, non-zero asks a running search to end. Any thread.
  void setStopFlag(int32_t value);
  int32_t stopFlag() const;

 signals:
  void netPrinterDiscovered(QString local_ip, QString discovered_mac, QString discovered_ip,
                            QString discovered_name);

 protected:
  void run() override;

 private:
  static void onPrinterFound(const char* localIp, const char* mac, const char* ip, const char* name,
                             void* self);

  const uint32_t searchTimeoutMs_;
  int32_t stopFlag_ = 0;  // written and read with atomic operations: the library reads it too
};
