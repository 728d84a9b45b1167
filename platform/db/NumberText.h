#pragma once
// The value of a number as the server writes it in text ("-12", "0.2500",
// "1e+30", "NaN"), exactly as std::strtold reads it. Plain decimals of up
// to 18 digits, which is what the register's columns hold, are read without
// strtold: a filter or a sort reads the value of every row of a large
// dataset, and strtold took most of that time.

namespace platform::db {

long double numberFromText(const char *text);

} // namespace platform::db
