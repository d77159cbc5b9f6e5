Content-Length: 133

{"jsonrpc":"2.0","id":1,"method":"initialize","params":{"processId":null,"capabilities":{},"initializationOptions":{"debounceMs":0}}}Content-Length: 3

[1]Content-Length: 1

3Content-Length: 28

{"id":4,"method":"shutdown"}Content-Length: 45

{"jsonrpc":"2.0","id":{},"method":"shutdown"}