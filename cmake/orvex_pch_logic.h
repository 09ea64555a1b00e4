// Precompiled Qt headers for logic targets (no widgets).
#pragma once
#ifdef __cplusplus
#include <QtCore>
#include <QtNetwork>
#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>
#endif
