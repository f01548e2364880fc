#pragma once

#include <QByteArray>
#include <QString>

namespace files {

// The text of a settings file as QSettings (QSettings::IniFormat) reads it
// back. QSettings' own writer is not used: it commits a short file over the
// old one when the disk fills (its buffered bytes are lost unseen), so the
// text is made here and written with WriteWhole.
//
// Keys are plain words, "1\name" for an entry of an array; values come back
// as the strings, numbers and "true"/"false" given, whatever they hold.
class IniText {
 public:
  // Starts the section "[name]"; keys before any section go in [General].
  void section(const QString &name);
  void value(const QString &key, const QString &text);
  void value(const QString &key, const char *text) { value(key, QString::fromUtf8(text)); }
  void value(const QString &key, bool flag);
  void value(const QString &key, int number);

  const QByteArray &text() const { return m_text; }

 private:
  void line(const QString &key, const QByteArray &value);
  QByteArray m_text;
};

}  // namespace files
