// The plug-in's message box, and text formatting of any length.
#include "platform/message_box.h"

#include <cstdarg>
#include <cstdio>

namespace {
// Shows messages through a replaceable function pointer, a plain global without locking, and
// formats text by measuring it first and writing it second.
MessageBoxHook messageBoxHook = nullptr;
}

int pluginMessageBox(HWND owner, const char* text, const char* caption, UINT type) {
    if (messageBoxHook) return messageBoxHook(owner, text, caption, type);
    return MessageBoxA(owner, text, caption, type);
}

MessageBoxHook setMessageBoxHook(MessageBoxHook hook) {
    MessageBoxHook previous = messageBoxHook;
    messageBoxHook = hook;
    return previous;
}

std::string formatText(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list measure;
    va_copy(measure, args);
    // Measuring uses up its own copy, because args must still be unread for the writing pass; a
    // negative result (format error) leaves the text empty.
    const int length = vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    std::string text;
    if (length > 0) {
        text.resize((size_t)length + 1);
        vsnprintf(&text[0], text.size(), format, args);
        text.resize((size_t)length);
    }
    va_end(args);
    return text;
}
