#pragma once
// Numbers as the classic runtime formatted and parsed them: FormatFloat with
// its format language ("#,##0.00", "0.0E+00", sections "pos;neg;zero"),
// FloatToStrF, banker's rounding, integer and float text conversions. Decimal
// halves of the printed digits round away from zero; Round rounds to even.
#include "platform/runtime/formatsettings.h"
#include <QString>

enum TFloatFormat { ffGeneral, ffExponent, ffFixed, ffNumber, ffCurrency };

QString FormatFloat(const QString &format, double value, const TFormatSettings &fs = FormatSettings);
QString FloatToStrF(double value, TFloatFormat format, int precision, int digits,
                    const TFormatSettings &fs = FormatSettings);
QString FloatToStr(double value, const TFormatSettings &fs = FormatSettings);   // general, 15 digits

// Raise EConvertError on text that is not entirely a number.
double StrToFloat(const QString &text, const TFormatSettings &fs = FormatSettings);
bool TryStrToFloat(const QString &text, double &result, const TFormatSettings &fs = FormatSettings);
double StrToFloatDef(const QString &text, double def, const TFormatSettings &fs = FormatSettings);

QString IntToStr(qint64 value);
QString IntToHex(qint64 value, int digits);
// Decimal or hexadecimal ("$1F", "0x1F") with optional sign and leading blanks.
int StrToInt(const QString &text);
qint64 StrToInt64(const QString &text);
bool TryStrToInt(const QString &text, int &result);
bool TryStrToInt64(const QString &text, qint64 &result);
int StrToIntDef(const QString &text, int def);
qint64 StrToInt64Def(const QString &text, qint64 def);
// A plain decimal number of one to nine digits, "-" before them or not (the
// bulk of what settings files store), read without a copy of the text;
// false for anything else, which the general conversions above then read.
bool TryPlainDecimal(QStringView text, qint64 &result);

// Banker's rounding: halves go to the even neighbour (Round(2.5) = 2, Round(3.5) = 4).
// Raises EInvalidOp for NaN, infinities and values beyond 64 bits.
qint64 Round(double value);
qint64 Trunc(double value);
double Frac(double value);
double Int(double value);
