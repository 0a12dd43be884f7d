/* SPDX-License-Identifier: MIT */
/*
 * maximum(first, second, third) and minimum(...) for Node.js, through
 * Node-API. Each argument must be an integer number within the C int range:
 * another number is a RangeError and any other value a TypeError, never
 * wrapped or truncated as Node-API's own conversion to int32 would.
 */
#include <limits.h>
#include <math.h>
#include <stdbool.h>

#include <extremes.h>
#include <node_api.h>

struct operation {
    int (*function)(int, int, int);
};

static struct operation greatest = {maximum};
static struct operation least = {minimum};

/* Gives VALUE as an int, or throws and gives false. */
static bool to_int(napi_env env, napi_value value, int* result) {
    napi_valuetype type;
    double number;
    if (napi_typeof(env, value, &type) != napi_ok) {
        return false;
    }
    if (type != napi_number) {
        napi_throw_type_error(env, NULL, "each argument must be a number");
        return false;
    }
    if (napi_get_value_double(env, value, &number) != napi_ok) {
        return false;
    }
    if (number != trunc(number)) { /* NaN included */
        napi_throw_range_error(env, NULL, "each argument must be an integer");
        return false;
    }
    if (number < INT_MIN || number > INT_MAX) {
        napi_throw_range_error(env, NULL, "each argument must be within the 32-bit range");
        return false;
    }
    *result = (int)number;
    return true;
}

static napi_value call(napi_env env, napi_callback_info info) {
    napi_value arguments[3];
    size_t count = 3;
    void* data;
    if (napi_get_cb_info(env, info, &count, arguments, NULL, &data) != napi_ok) {
        return NULL;
    }
    if (count != 3) {
        napi_throw_type_error(env, NULL, "three numbers are needed");
        return NULL;
    }
    int numbers[3];
    for (size_t i = 0; i < 3; ++i) {
        if (!to_int(env, arguments[i], &numbers[i])) {
            return NULL;
        }
    }
    const struct operation* operation = data;
    int result = operation->function(numbers[0], numbers[1], numbers[2]);
    napi_value answer;
    if (napi_create_int32(env, result, &answer) != napi_ok) {
        return NULL;
    }
    return answer;
}

NAPI_MODULE_INIT() {
    napi_property_descriptor functions[] = {
        {"maximum", NULL, call, NULL, NULL, NULL, napi_enumerable, &greatest},
        {"minimum", NULL, call, NULL, NULL, NULL, napi_enumerable, &least},
    };
    size_t count = sizeof functions / sizeof functions[0];
    if (napi_define_properties(env, exports, count, functions) != napi_ok) {
        return NULL;
    }
    return exports;
}
