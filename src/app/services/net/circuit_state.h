#pragma once

#include <QString>

// The state of a circuit breaker. Stored and sent only by name, never by position.
enum class CircuitState { closed, open, halfOpen };

// "closed", "open", "halfOpen".
QString circuitStateName(CircuitState state);
// "CircuitState.open" and so on.
QString circuitStateText(CircuitState state);
