#pragma once

#include <QString>

class QWidget;

// Opens the addresses of the About and donation windows with the desktop's default programs.
// Only what these windows mean to open is handed on: a web page (http or https) to the browser,
// a plain mail address as a new message. Nothing is opened for an empty or unfit address. When
// the desktop has no program for a fit one, a box over parent says so and shows the address,
// selectable, for the user to open it some other way. True when the address was handed to the
// desktop.

bool OpenWebPage(QWidget* parent, const QString& address);
bool OpenMailMessage(QWidget* parent, const QString& address);
