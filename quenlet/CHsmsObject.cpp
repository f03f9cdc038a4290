/*
 * Both constructors give QL_ERR_NO_ENGINE as the code returned when no engine is held.
 */
#include "quenlet/CHsmsObject.h"

#include "quenlet/quenlet.h"

CHsmsObject::CHsmsObject() : CEngineHolder(QL_ERR_NO_ENGINE) {}

CHsmsObject::CHsmsObject(CHalvaneExport* engine) : CEngineHolder(engine, QL_ERR_NO_ENGINE) {}
