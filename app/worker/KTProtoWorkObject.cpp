/*
 * Defines the worker base's constructor and destructor, which add nothing to QObject's.
 */
#include "KTProtoWorkObject.h"

KTProtoWorkObject::KTProtoWorkObject(QObject* parent) : QObject(parent) {}

KTProtoWorkObject::~KTProtoWorkObject() = default;
