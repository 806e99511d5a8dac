#pragma once

#include <QString>
#include <stdexcept>

namespace korvel {

// Misuse of the report engine (a page requested outside a document, a
// document begun twice). Report-level operations never throw this; they
// answer with a Boolean.
class EKRError : public std::runtime_error
{
public:
    explicit EKRError(const QString &message) : std::runtime_error(message.toStdString()), m_message(message) {}
    QString message() const { return m_message; }

private:
    QString m_message;
};

// An output file that cannot be written (a folder in its place, no
// permission, a full disk). The file that was there stays as it was.
class EKRFileError : public EKRError
{
public:
    using EKRError::EKRError;
};

} // namespace korvel
