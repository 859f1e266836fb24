#pragma once

#include <QString>

// Opens the addresses of the About and donation windows with the desktop's default programs.
// Only what these windows mean to open is handed on: a web page (http or https) to the browser,
// a plain mail address as a new message. Nothing is opened for an empty or unfit address.
// True when the address was handed to the desktop.

bool OpenWebPage(const QString& address);
bool OpenMailMessage(const QString& address);
