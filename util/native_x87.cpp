#include "util/native_x87.h"

#include <fmt/format.h>

namespace zarnik::util {

std::string NativeX87Error::display() const {
    switch (kind_) {
    case Kind::NonFiniteInput:
        return fmt::format("{} NaN or infinity is outside the verified x87 domain", format());
    case Kind::StoreOverflow:
        return fmt::format("{} overflow is outside the verified x87 domain", format());
    case Kind::DivisionByZero:
        return "x87 division by zero is outside the verified finite domain";
    case Kind::IntegerConversion:
        return "x87 integer conversion is outside the verified signed 64-bit domain";
    }
    return "x87 error";
}

std::string NativeX87Error::debug() const {
    switch (kind_) {
    case Kind::NonFiniteInput:
        return fmt::format("NonFiniteInput {{ format: \"{}\" }}", format());
    case Kind::StoreOverflow:
        return fmt::format("StoreOverflow {{ format: \"{}\" }}", format());
    case Kind::DivisionByZero:
        return "DivisionByZero";
    case Kind::IntegerConversion:
        return "IntegerConversion";
    }
    return "NativeX87Error";
}

}  // namespace zarnik::util
