#include "IniText.h"

#include <cctype>

namespace files {

namespace {

// Quoted, so that commas, semicolons, equals signs and outer spaces stay the
// string's own (unquoted, a comma would make a list of it); "@" is doubled at
// the start, where QSettings would read a typed value.
QByteArray Quoted(const QString &text) {
  QByteArray out = "\"";
  const QByteArray bytes = (text.startsWith(QLatin1Char('@')) ? QStringLiteral("@") + text : text).toUtf8();
  // QSettings reads the digits after "\x" as far as they go, so a hex digit
  // that follows one is escaped too.
  bool escapeHexDigit = false;
  for (const char c : bytes) {
    const bool hexDigit = std::isxdigit(static_cast<unsigned char>(c)) != 0;
    if ((static_cast<unsigned char>(c) < 0x20 && c != '\n' && c != '\r' && c != '\t') || (escapeHexDigit && hexDigit)) {
      out += "\\x" + QByteArray::number(static_cast<unsigned char>(c), 16).rightJustified(4, '0');
      escapeHexDigit = true;
      continue;
    }
    escapeHexDigit = false;
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        out += c;
    }
  }
  return out + '"';
}

}  // namespace

void IniText::section(const QString &name) {
  if (!m_text.isEmpty()) m_text += '\n';
  m_text += '[' + name.toUtf8() + "]\n";
}

void IniText::line(const QString &key, const QByteArray &value) {
  if (m_text.isEmpty()) section(QStringLiteral("General"));
  m_text += key.toUtf8() + '=' + value + '\n';
}

void IniText::value(const QString &key, const QString &text) { line(key, Quoted(text)); }

void IniText::value(const QString &key, bool flag) { line(key, flag ? "true" : "false"); }

void IniText::value(const QString &key, int number) { line(key, QByteArray::number(number)); }

}  // namespace files
