// Precompiled Qt headers shared by every target.
#pragma once
#ifdef __cplusplus
#include <QtCore>
#include <QtGui>
#include <QtNetwork>
#include <QtWidgets>
#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>
#endif
