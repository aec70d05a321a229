// The base of the updater's worker: a QObject that declares no signals or slots of its own.
#pragma once

#include <QObject>

class KTProtoWorkObject : public QObject {
  Q_OBJECT

 public:
  explicit KTProtoWorkObject(QObject* parent = nullptr);
  ~KTProtoWorkObject() override;
};
