#pragma once
#include <QString>
#include <stdexcept>

// An error with a message the operator sees as it comes (database errors,
// refusals of the ERP's stored units, failed checks of helpers).
class TmError : public std::runtime_error {
public:
    explicit TmError(const QString &message, const QString &code = {})
        : std::runtime_error(message.toStdString()), m_message(message), m_code(code) {}
    QString message() const { return m_message; }
    // SQLSTATE of a database error, empty otherwise.
    QString code() const { return m_code; }

private:
    QString m_message;
    QString m_code;
};

// A check has shown its message already: end the action without a second one.
struct SilentAbort {};
