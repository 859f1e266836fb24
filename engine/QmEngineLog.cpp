/*
 * Defines the logging category that Qt's logging rules address as qm.engine.
 */
#include "engine/QmEngineLog.h"

Q_LOGGING_CATEGORY(lcEngine, "qm.engine")
