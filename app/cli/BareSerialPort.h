// Port arguments that name a serial device without the "serial:" kind: an absolute path
// (/dev/ttyUSB0) on Linux; on Windows a COM port name, "COM3", or a device path, "\\.\COM10".
#pragma once

#include <QString>

bool IsBareSerialPort(const QString& text);
