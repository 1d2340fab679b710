#pragma once
#include <QString>

// Brazilian tax ids: the CPF of a person (11 digits) and the CNPJ of a company,
// whose first twelve characters may be letters or digits (the alphanumeric CNPJ
// of July 2026) before two check digits.
namespace TaxId {

inline constexpr char CnpjMask[] = "99.999.999/9999-99";
inline constexpr char CpfMask[] = "999.999.999-99";

// Upper case, without the mask's ".", "/", "-" and spaces.
QString plain(const QString &value);
// Module 11 check digits over the characters' codes minus 48 ("0" is 0, "A" 17).
bool cnpjValid(const QString &value);
bool cpfValid(const QString &value);
// A CPF or a CNPJ, by its length once plain.
bool valid(const QString &value);
// The two check digits of a CNPJ's first twelve characters (plain), empty when
// one of them is not a digit or an upper-case letter.
QString cnpjCheckDigits(const QString &base12);

// Lays the value's characters over a mask's "9" places ("99.999.999/9999-99"):
// letters too, so an alphanumeric CNPJ keeps them. A value whose plain length
// does not fill the mask comes back as it is.
QString formatted(const QString &value, const QString &mask);

// The value's characters laid over the start of a mask, as far as they go:
// "12ABC3" over the CNPJ's mask is "12.ABC.3"; empty when they overflow it.
QString formattedPrefix(const QString &value, const QString &mask);

// The input mask of an edit for a tax id of this display mask: a CNPJ's first
// twelve places take letters (shown upper case), its check digits only digits.
QString editMask(const QString &mask);

} // namespace TaxId
