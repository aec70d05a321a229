// The names in a port list as the library's list exports write it: names one after another,
// each ended by a zero byte.
#pragma once

#include <QByteArray>
#include <QList>

#include <cstddef>
#include <cstdint>

// At most `count` names from the `size` bytes at `list`; a name that runs past the end of the
// buffer, or an empty name, ends the list.
QList<QByteArray> PortListNames(const char* list, size_t size, int32_t count);
