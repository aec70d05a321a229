// The device-installation functions as the listings use them: the present devices of a device
// class, the present devices of a device interface class with their interface paths, and
// registry properties as UTF-8 text. Every device information set is released on every path.
#pragma once

#include <windows.h>

#include <setupapi.h>

#include <functional>
#include <string>
#include <vector>

#include "util/wide_text.h"

namespace zorvane {

// The USB printer interface class {28D78FAD-5A12-11D1-AE5B-0000F803A8C2}.
extern const GUID kUsbPrinterInterfaceClass;
// The USB host controller interface class {3ABF6F2D-71C4-462A-8A92-1E6861E6AF27}.
extern const GUID kUsbHostControllerInterfaceClass;
// The Ports device class {4D36E978-E325-11CE-BFC1-08002BE10318}.
extern const GUID kPortsDeviceClass;

// Called for each present device, with the device information set it belongs to.
using DeviceVisitor = std::function<void(HDEVINFO set, SP_DEVINFO_DATA& device)>;
// Called for each present device with its interface paths of the class, in order.
using InterfaceDeviceVisitor = std::function<void(HDEVINFO set, SP_DEVINFO_DATA& device,
                                                  const std::vector<std::string>& paths)>;

// Visits the present devices of the device class, in the system's order. False when the list
// cannot be obtained (nothing is visited).
bool ForEachPresentDevice(const GUID& deviceClass, const DeviceVisitor& visit);

// Visits every present device that has an interface of the interface class, in the system's
// order, with the device paths of its interfaces of that class in order. An interface whose
// path cannot be read is left out; a device without any is still visited. False when the list
// cannot be obtained.
bool ForEachInterfaceDevice(const GUID& interfaceClass, const InterfaceDeviceVisitor& visit);

// The device paths of the present interfaces of the interface class: device by device, each
// device's interfaces in order.
std::vector<std::string> PresentInterfacePaths(const GUID& interfaceClass);

// A text registry property (SPDRP_FRIENDLYNAME, SPDRP_DRIVER ...) of a device, read into a
// zeroed buffer of `maxUnits` UTF-16 units (one of them the terminator) and given as UTF-8.
// False when the device has no such property or it cannot be read.
bool DeviceTextProperty(HDEVINFO set, SP_DEVINFO_DATA& device, DWORD property, size_t maxUnits,
                        std::string& text);

// The driver key (CM_DRP_DRIVER) of the parent device node of `device`.
bool ParentDriverKey(const SP_DEVINFO_DATA& device, std::string& driverKey);

}  // namespace zorvane
