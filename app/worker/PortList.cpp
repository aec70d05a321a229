/*
 * Splits a buffer of zero-terminated names into separate copies: in "COM1\0COM2\0\0" names start
 * at 0 and 5, and the empty one at 10 ends the list.
 */
#include "PortList.h"

#include <cstring>

QList<QByteArray> PortListNames(const char* list, size_t size, int32_t count) {
  QList<QByteArray> names;
  size_t at = 0;
  for (int32_t i = 0; i < count && at < size && list[at] != '\0'; ++i) {
    const void* end = std::memchr(list + at, '\0', size - at);
    if (end == nullptr) break;
    const size_t length = static_cast<const char*>(end) - (list + at);
    names << QByteArray(list + at, static_cast<int>(length));
    at += length + 1;
  }
  return names;
}
