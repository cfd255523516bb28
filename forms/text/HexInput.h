#pragma once

#include <QString>

#include <optional>
#include <string>

// The bytes of hex digits as a user types them, spaces anywhere; none, with
// the reason in `problem`, when they are not whole bytes.
std::optional<std::string> BytesOfHex(const QString &hex, QString &problem);
