#pragma once

#include "platform/exceptions.h"
#include "tests/support/qt_printers.h"

#include <gtest/gtest.h>

// Expects the conversion to refuse the text with EConvertError and the framework's message,
// given as a format whose %1 is the text.
template <typename Convert>
void expectConvertError(const char* text, const char* messageFormat, Convert convert) {
    const QString input = QString::fromUtf8(text);
    try {
        convert(input);
        ADD_FAILURE() << "accepted '" << text << "'";
    } catch (const velkoran::EConvertError& e) {
        EXPECT_EQ(e.Message(), QString::fromUtf8(messageFormat).arg(input));
    }
}
