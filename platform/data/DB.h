// The whole data-access layer in one include: field types, fields, data sets, data sources and
// links, the in-memory and the SQL data set.
#pragma once

#include "platform/data/DBTypes.h"
#include "platform/data/DataSet.h"
#include "platform/data/Fields.h"
#include "platform/data/MemDataSet.h"
#include "platform/data/SqlDataSet.h"
