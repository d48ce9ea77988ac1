/* The contract between the program and a payment component: a shared library
   per gateway that charges cards and answers with a result code, the gateway's
   reference and a message. Plain C so that a component can be written in any
   language that makes a shared library. The program calls these functions from
   its charge task thread, one call at a time per library. */
#ifndef ZENTIL_CARDS_PAYMENT_COMPONENT_ABI_H_
#define ZENTIL_CARDS_PAYMENT_COMPONENT_ABI_H_

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Result codes. */
enum {
  ZENTIL_PAY_SUCCESS = 0,
  ZENTIL_PAY_CANCELLED = 1,
  ZENTIL_PAY_FAILED = 2,
  ZENTIL_PAY_NOT_ATTEMPTED = 3
};

/* Sizes of the buffers the program hands over for the reference and the
   message, terminating NUL included. */
#define ZENTIL_PAY_REFERENCE_SIZE 260
#define ZENTIL_PAY_MESSAGE_SIZE 1024

/* The charge data block: which gateway, its account parameter text
   ("login=...&transkey=...&url=..." and the like) and the currency. */
typedef struct ZentilChargeData {
  const char* gateway;
  const char* account_parameters;
  const char* currency; /* always "USD" */
} ZentilChargeData;

/* The charge request: nineteen slots, zero-filled before use. Every slot is
   pointer-sized so that text slots hold the address of a NUL-terminated UTF-8
   text; slot 8 holds the amount in cents as an integer. */
typedef struct ZentilChargeRequest {
  void* context;                /* 0: handed back to the progress callback */
  const ZentilChargeData* data; /* 1 */
  const char* holder;           /* 2: card holder ("" for a swipe) */
  const char* number;           /* 3: card number, or the raw track data of a swipe */
  const char* card_type;        /* 4: "Visa", "MasterCard", "Amex", "Discover" or "" */
  const char* expiry_month;     /* 5: two digits ("" for a swipe) */
  const char* expiry_year;      /* 6 ("" for a swipe) */
  const char* verification;     /* 7 ("" for a swipe) */
  intptr_t amount_cents;        /* 8 */
  const char* reference;        /* 9 */
  const char* description;      /* 10 */
  /* 11 to 18: first name, last name, street, city, state, postal code,
     country (ISO 3166 two letters), e-mail. */
  const char* billing[8];
} ZentilChargeRequest;

/* Called by the component while it works, with the context of slot 0 and a
   percentage. A non-zero answer asks the component to stop: it then returns
   ZENTIL_PAY_CANCELLED as soon as it can. */
typedef int (*ZentilPayProgress)(void* context, int percent);

/* A typed-in card. */
typedef int (*ZentilProcessCreditCardPayment)(ZentilPayProgress progress,
                                              ZentilChargeRequest request, char* reference,
                                              char* message);
/* A swiped card: slot 3 holds the raw track data. */
typedef int (*ZentilProcessMagStripePayment)(ZentilPayProgress progress,
                                             ZentilChargeRequest request, char* reference,
                                             char* message);
/* Checks the account of the request's data block; `response` receives the
   gateway's answer (ZENTIL_PAY_MESSAGE_SIZE bytes). */
typedef int (*ZentilTestAccount)(ZentilChargeRequest request, char* response);
/* A short text about the component. */
typedef const char* (*ZentilGetDocumentation)(void);

#ifdef __cplusplus
}
#endif

#endif /* ZENTIL_CARDS_PAYMENT_COMPONENT_ABI_H_ */
