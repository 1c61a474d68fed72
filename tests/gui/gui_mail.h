// SPDX-License-Identifier: MIT
// Mails for the GUI tests, made the way a mailer makes them.
#pragma once

#include <QByteArray>
#include <string>

namespace korv::test {

// One message with one Base64 attachment, CR LF line ends.
inline std::string MimeMessage(const std::string& name, const std::string& bytes) {
  const QByteArray b64 = QByteArray::fromStdString(bytes).toBase64();
  std::string body;
  for (qsizetype i = 0; i < b64.size(); i += 76) body += b64.mid(i, 76).toStdString() + "\r\n";
  return "MIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=\"=b=\"\r\n\r\n--=b=\r\n"
         "Content-Type: application/octet-stream; name=\"" +
         name +
         "\"\r\n"
         "Content-Transfer-Encoding: base64\r\n\r\n" +
         body + "\r\n--=b=--\r\n";
}

}  // namespace korv::test
