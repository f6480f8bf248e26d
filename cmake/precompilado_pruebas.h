// The test programs' precompiled headers: the libraries' set, GoogleTest and Qt's test helpers.
#pragma once

#include "precompilado.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#if __has_include(<QTest>)
#include <QTest>
#endif
