// duskforge-cli list-ports: the serial, parallel and USB printer ports present, one a line.
#pragma once

#include <QString>
#include <QStringList>

#include <vector>

// One port that list-ports shows. A USB printer appears by its vendor/product name and its
// device path, and once more by its product/serial name with its own strings.
struct ListedPort {
  QString kind;  // serial, parallel, usb
  QString name;  // what --port takes after "KIND:"
  // A USB printer's strings; empty for the other entries.
  QString manufacturer;
  QString product;
  QString serial;
  QString vidPid;
  QString path;
};

std::vector<ListedPort> ListPorts();

// The lines of list-ports: "KIND<TAB>NAME", and for a USB printer's product/serial name
// "usb<TAB>NAME<TAB>MANUFACTURER PRODUCT, serial SERIAL, VID:...,PID:..., PATH".
QStringList ListPortLines();

// Runs list-ports with its arguments (the program's name and "list-ports" first); the exit
// status.
int RunListPorts(const QStringList& arguments);
